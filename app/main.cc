// The program's entry point and its one application object.
#include "app/update_app.h"

UpdateApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
