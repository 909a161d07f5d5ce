#include "QxBase/Util/FilePath.h"

FilePath::FilePath(const String& text) {
    if (!text.Simplified().IsEmpty()) {
        text_ = text;
    }
}

FilePath::FilePath(const char* text) : FilePath(String(text)) {}

String FilePath::NativeText() const { return text_; }

bool FilePath::operator==(const FilePath& other) const { return text_ == other.text_; }
