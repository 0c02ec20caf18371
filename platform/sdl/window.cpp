// window.cpp -- placeholder until the SDL back end is built
