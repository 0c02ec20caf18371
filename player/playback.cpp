// playback.cpp -- placeholder until playback is built
