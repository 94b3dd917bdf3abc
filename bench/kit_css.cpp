// Writes the kit's rules (palette, colour and text classes) as the client makes them at normal
// contrast, for the same-screen launch baseline, which links no client code.
#include <fstream>
#include <iostream>

#include "ui/Style.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quorix_bench_kit_css OUT.css\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << ui::kitCss(ui::Contrast::normal);
  return out.good() ? 0 : 1;
}
