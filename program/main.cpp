#include "program/app/ColvexMain.h"

int main(int argc, char** argv) { return ColvexMain(argc, argv); }
