// The embedded resource table and loadResource.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/resource.h"

namespace {

// Builds the list of names the show needs and checks the embedded table against it, then checks
// that lookups match names exactly and that loading replaces a buffer's contents. findResource
// gives direct access to an entry's bytes, which the load test uses as the reference for the copy
// made by loadResource.
std::vector<std::string> showResourceNames() {
  std::vector<std::string> names;
  for (int n = 1; n <= 42; ++n) {
    names.push_back("IDR_SCEN" + std::to_string(n) + "KANTSMART");
    names.push_back("IDR_SCEN" + std::to_string(n) + "COLOR");
  }
  names.push_back("IDR_SCEN42FRAME");
  names.push_back("IDR_MUSIC");
  return names;
}

TEST(ResourceTest, EmbedsEveryResourceOfTheShowOnce) {
  const std::vector<std::string> names = showResourceNames();
  // 42 scenes with two resources each, plus two single ones, make 86 distinct names. Equal counts
  // together with a hit for each name leave no room for extra or repeated entries.
  EXPECT_EQ(kEmbeddedResourceCount, names.size());
  for (const std::string& name : names) {
    const EmbeddedResource* resource = findResource(name);
    ASSERT_NE(resource, nullptr) << name;
    EXPECT_EQ(resource->name, name);
    EXPECT_GT(resource->size, 0u) << name;
  }
}

TEST(ResourceTest, NamesAreExactDecimalUpperCase) {
  for (const char* name : {"IDR_SCEN07KANTSMART", "idr_scen7kantsmart", "IDR_SCEN43COLOR",
                           "IDR_SCEN0COLOR", "IDR_MUSIC ", "", "IDR_SCEN7"}) {
    EXPECT_EQ(findResource(name), nullptr) << "'" << name << "'";
  }
}

TEST(ResourceTest, LoadResizesTheBufferToExactlyTheResource) {
  const EmbeddedResource* list = findResource("IDR_SCEN41COLOR");
  ASSERT_NE(list, nullptr);
  // Larger than the resource, smaller, and empty before the call.
  for (size_t before : {list->size + 1000, list->size / 2, size_t{0}}) {
    SCOPED_TRACE("bytes before " + std::to_string(before));
    // The fill gives the buffer old contents, so leftover bytes would show up in the size or the
    // comparison.
    std::vector<uint8_t> buffer(before, 0xAB);
    EXPECT_TRUE(loadResource("IDR_SCEN41COLOR", buffer));
    ASSERT_EQ(buffer.size(), list->size);
    EXPECT_EQ(std::memcmp(buffer.data(), list->data, list->size), 0);
  }
}

TEST(ResourceTest, MissingNameLeavesTheBufferEmpty) {
  // Starts non-empty so that the test proves a failed load discards the old contents.
  std::vector<uint8_t> buffer(64, 1);
  EXPECT_FALSE(loadResource("IDR_SCEN99KANTSMART", buffer));
  EXPECT_TRUE(buffer.empty());
}

}  // namespace
