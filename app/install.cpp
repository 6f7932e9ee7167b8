// The main block of the installer: the installer window, then the release information
// window, then the message loop; every way out ends in Halt, with exit code 0.
#include "BundledFonts.h"
#include "Unit1.h"
#include "Unit2.h"
#include "vcl/Forms.h"

int main(int argc, char** argv) {
  UseBundledFonts();
  vcl::Application->Initialize(argc, argv);
  vcl::Application->CreateForm(Form1);
  vcl::Application->CreateForm(Form2);
  vcl::Application->Run();
  vcl::Halt(0);
}
