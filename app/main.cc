// The program's entry point and its one application object.
#include "app/update_app.h"
#include "platform/resources.h"
#include "ui/program_resources.h"

UpdateApp theApp;

int main(int argc, char** argv) {
  SetResourceProvider(&ProgramResources());
  return AfxWinMain(argc, argv);
}
