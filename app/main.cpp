// Wirefolk: the show. No command line, nothing read from disk.
#include "app/show_loop.h"

int main() { return runShow(); }
