/*
 * Passes the command line through unchanged; tolvu4img_main's return value becomes the exit
 * status.
 */
#include "tolvu4img.h"

int main(int argc, char** argv) { return tolvu::tolvu4img_main(argc, argv); }
