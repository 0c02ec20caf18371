// window.cpp -- placeholder until the scripted back end is built
