// display.cpp -- placeholder until the display is built
