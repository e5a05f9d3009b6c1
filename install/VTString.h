// The installer's reference-counted byte string. Copies share one representation; a string
// made from a text or from two texts gets a representation of its own.
#pragma once

struct VTStringRep {
    int count;   // number of VTString objects sharing this representation
    char* data;  // owned, NUL-terminated
    int size;    // bytes including the NUL
};

class VTString {
public:
    // The empty string: no representation, text() is null, length() 0.
    VTString();
    // A copy of the first `length` bytes of `text` (bytes past a NUL are kept); a null text or
    // a negative length gives the empty text.
    VTString(const char* text, int length);
    // A copy of `text`; null gives the empty string.
    VTString(const char* text);
    // Shares `other`'s representation.
    VTString(const VTString& other);
    // The concatenation of the two texts (each with its length) in a new representation; a null
    // text or a negative length counts as empty.
    VTString(const char* first, int firstLength, const char* second, int secondLength);
    virtual ~VTString();

    // The characters (null for the empty string), valid while this string is not changed.
    virtual const char* text() const;
    // The number of bytes, without the NUL.
    virtual int length() const;

    // Drops this string's share of its representation; the string is empty afterwards.
    void clear();
    // Shares `other`'s representation when it has one, dropping this string's own share;
    // with an empty `other` nothing changes.
    void assign(const VTString& other);

    VTString& operator=(const char* text);
    VTString& operator=(const VTString& other);

    // Equality of the bytes; the empty string equals null and "".
    bool operator==(const char* text) const;
    bool operator==(const VTString& other) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator!=(const VTString& other) const { return !(*this == other); }

    VTString operator+(const VTString& other) const;
    VTString operator+(const char* text) const;

private:
    void init(const char* text, int length);

    VTStringRep* rep_;
    char* text_;
    int length_;
};

VTString operator+(const char* text, const VTString& string);
