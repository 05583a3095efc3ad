// Writes the English language source with a marked second language added:
//   quirn_language_fixture <QUIRN.lang.src> <output>
// Put the output in a program folder's lang/ as QUIRN.lang.src to see every
// window switch language from the Options menu.
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/LanguageFixture.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: quirn_language_fixture <QUIRN.lang.src> <output>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << AddMarkedLanguage(source);
    if (!out.flush()) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
