#include "clock/music.h"

#include "data/resource.h"

AudioStream musicChannel = 0;

void startMusic() {
  musicChannel = 0;
  audioInit(kOutputRate);
  // The MP3 is played where it lies in the executable; nothing is copied.
  const EmbeddedResource* music = findResource("IDR_MUSIC");
  if (music != nullptr) musicChannel = audioStreamFromMemory(music->data, music->size);
  audioPlay(musicChannel, false);
}

double readMusicTime() {
  return audioBytesToSeconds(musicChannel, audioPositionBytes(musicChannel));
}

bool musicPlaying() { return audioActivity(musicChannel) == kAudioPlaying; }

void pauseMusic() { audioPause(musicChannel); }

void resumeMusic() { audioPlay(musicChannel, false); }

double seekMusic(double seconds) {
  audioSetPositionBytes(musicChannel, audioSecondsToBytes(musicChannel, seconds));
  return readMusicTime();
}

void stopMusic() {
  audioStop();
  audioFree();
  musicChannel = 0;  // freed with the engine
}
