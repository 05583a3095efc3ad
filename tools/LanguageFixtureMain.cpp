// Writes the English language source with a marked second language added,
// with --long the long test language, or with --pseudo the long test
// language and then the pseudo-localised one:
//   quirn_language_fixture <QUIRN.lang.src> <output> [--long | --pseudo]
// Put the output in a program folder's lang/ as QUIRN.lang.src to see every
// window switch language from the Options menu.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/LanguageFixture.h"

int main(int argc, char** argv)
{
    const bool longLanguage = argc == 4 && std::string(argv[3]) == "--long";
    const bool pseudo = argc == 4 && std::string(argv[3]) == "--pseudo";
    if (argc != 3 && !longLanguage && !pseudo) {
        std::cerr << "usage: quirn_language_fixture <QUIRN.lang.src> <output> [--long | --pseudo]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << (pseudo          ? AddPseudoLanguage(AddLongLanguage(source))
            : longLanguage ? AddLongLanguage(source)
                           : AddMarkedLanguage(source));
    if (!out.flush()) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
