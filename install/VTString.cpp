/*
 * Strings share counted representations, and each object also keeps its own copy of the text
 * pointer and length. Building from text makes a representation with count 1; copying goes through
 * assign, which raises the count, and clear lowers it and frees the representation with its last
 * owner. The count is a plain int, so strings that share one must not be copied or dropped by
 * several threads at once.
 */
#include "VTString.h"

#include <cstring>

namespace {

int textLength(const char* text)
{
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

}  // namespace

VTString::VTString() : rep_(nullptr), text_(nullptr), length_(0) {}

VTString::VTString(const char* text, int length) : VTString()
{
    init(text, length);
}

VTString::VTString(const char* text) : VTString()
{
    if (text != nullptr) {
        init(text, textLength(text));
    }
}

VTString::VTString(const VTString& other) : VTString()
{
    assign(other);
}

VTString::VTString(const char* first, int firstLength, const char* second, int secondLength)
    : VTString()
{
    if (first == nullptr || firstLength < 0) {
        firstLength = 0;
    }
    if (second == nullptr || secondLength < 0) {
        secondLength = 0;
    }
    int total = firstLength + secondLength;
    // For "ab" and "cde" the total is 5: 6 bytes are allocated, the second text lands at offset 2
    // and the NUL at offset 5.
    char* data = new char[total + 1];
    if (firstLength > 0) {
        std::memcpy(data, first, static_cast<size_t>(firstLength));
    }
    if (secondLength > 0) {
        std::memcpy(data + firstLength, second, static_cast<size_t>(secondLength));
    }
    data[total] = '\0';
    rep_ = new VTStringRep{1, data, total + 1};
    text_ = data;
    length_ = total;
}

VTString::~VTString()
{
    clear();
}

const char* VTString::text() const
{
    return text_;
}

int VTString::length() const
{
    return length_;
}

// Overwrites the fields without releasing anything, so it may run only on an object that holds no
// representation. The constructors ensure this by delegating to the default one first.
void VTString::init(const char* text, int length)
{
    if (text == nullptr || length < 0) {
        length = 0;
    }
    char* data = new char[length + 1];
    if (text != nullptr && length > 0) {
        std::memcpy(data, text, static_cast<size_t>(length));
    }
    data[length] = '\0';
    rep_ = new VTStringRep{1, data, length + 1};
    text_ = data;
    length_ = length;
}

void VTString::clear()
{
    if (rep_ != nullptr) {
        if (--rep_->count < 1) {
            delete[] rep_->data;
            delete rep_;
        }
    }
    rep_ = nullptr;
    text_ = nullptr;
    length_ = 0;
}

void VTString::assign(const VTString& other)
{
    if (other.rep_ == nullptr || other.rep_ == rep_) {
        return;
    }
    VTStringRep* shared = other.rep_;
    char* text = other.text_;
    int length = other.length_;
    shared->count++;
    clear();
    rep_ = shared;
    text_ = text;
    length_ = length;
}

VTString& VTString::operator=(const char* text)
{
    if (text == text_) {
        return *this;
    }
    // Copy first: the text may live inside the representation being dropped.
    VTString copy(text);
    clear();
    // The copy's representation goes from count 1 to 2 here and back to 1 when the copy is
    // destroyed on return.
    assign(copy);
    return *this;
}

VTString& VTString::operator=(const VTString& other)
{
    if (this != &other) {
        VTString keep(other);
        // assign ignores an empty source, so without this clear, assigning an empty string would
        // keep the old text.
        clear();
        assign(keep);
    }
    return *this;
}

bool VTString::operator==(const char* text) const
{
    int otherLength = textLength(text);
    if (otherLength != length()) {
        return false;
    }
    // The zero test comes first because either pointer may be null when both lengths are 0.
    return otherLength == 0 || std::memcmp(this->text(), text, static_cast<size_t>(otherLength)) == 0;
}

bool VTString::operator==(const VTString& other) const
{
    if (other.length() != length()) {
        return false;
    }
    return length() == 0 || std::memcmp(text(), other.text(), static_cast<size_t>(length())) == 0;
}

VTString VTString::operator+(const VTString& other) const
{
    return VTString(text(), length(), other.text(), other.length());
}

VTString VTString::operator+(const char* text) const
{
    return VTString(this->text(), length(), text, textLength(text));
}

VTString operator+(const char* text, const VTString& string)
{
    return VTString(text, textLength(text), string.text(), string.length());
}
