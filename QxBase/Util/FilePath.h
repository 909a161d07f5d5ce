#pragma once

#include "QxBase/Util/String.h"

// A file-system path: a nullable text kept the way it was given.
class FilePath {
public:
    // The null path.
    FilePath() = default;
    // A blank text (nothing left once simplified) gives the null path.
    explicit FilePath(const String& text);
    explicit FilePath(const char* text);

    const String& Text() const { return text_; }
    // True for the null path and for an empty text.
    bool IsEmpty() const { return text_.IsEmpty(); }
    // The text handed to file-system calls.
    String NativeText() const;

    bool operator==(const FilePath& other) const;

private:
    String text_;
};
