#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace TestSupport {

// Damages a text the way a fuzzing round does: one to maxEdits edits at random places, each one of
// a character of the alphabet written over one, any byte written over one, a character of the
// alphabet inserted, up to eight characters erased, or the text cut there. An empty text stays
// empty.
inline void MutateText(std::string& text, std::mt19937& random, std::string_view alphabet, int maxEdits = 4)
{
    const int edits = 1 + static_cast<int>(random() % static_cast<unsigned>(maxEdits));
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = random() % text.size();
        switch (random() % 5) {
        case 0:
            text[at] = alphabet[random() % alphabet.size()];
            break;
        case 1:
            text[at] = static_cast<char>(random());
            break;
        case 2:
            text.insert(at, 1, alphabet[random() % alphabet.size()]);
            break;
        case 3:
            text.erase(at, 1 + random() % 8);
            break;
        default:
            text.resize(at);
            break;
        }
    }
}

}  // namespace TestSupport
