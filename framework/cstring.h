// The framework's text: an 8-bit string in the program's code page.
#pragma once

#include "win32/base.h"

#include <string>

// Wraps one std::string, which owns the text, and converts to and from plain C strings so that it
// can be passed straight to Windows calls. Null pointers are replaced before they reach
// std::string, which must not be given one. Between GetBuffer and ReleaseBuffer the stored length
// includes padding, so the two calls belong together.
class CString {
public:
    CString() = default;
    CString(LPCSTR text) : m_str(text ? text : "") {}
    CString(const std::string& text) : m_str(text) {}
    // A zero or negative repeat gives no characters, rather than a huge count after the cast.
    CString(char c, int repeat = 1) : m_str(static_cast<size_t>(repeat > 0 ? repeat : 0), c) {}

    // The pointer belongs to this object and holds only until the text changes or the object ends.
    operator LPCSTR() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // An index outside the text, negative ones included, makes at() throw std::out_of_range.
    char GetAt(int index) const { return m_str.at(static_cast<size_t>(index)); }

    CString& operator=(LPCSTR text) {
        m_str = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& more) {
        m_str += more.m_str;
        return *this;
    }
    CString& operator+=(LPCSTR more) {
        m_str += more ? more : "";
        return *this;
    }
    CString& operator+=(char c) {
        m_str += c;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) {
        return CString(a.m_str + b.m_str);
    }
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.m_str == (b ? b : ""); }

    int Find(LPCSTR sub, int start = 0) const;
    int Find(char c, int start = 0) const;
    CString Left(int count) const;
    CString Mid(int first, int count = -1) const;
    CString Right(int count) const;
    CString& MakeUpper();
    CString& MakeLower();
    void Format(LPCSTR format, ...);

    // A writable buffer of at least min_length characters; ReleaseBuffer takes its text back
    // up to the first zero (or new_length characters).
    LPSTR GetBuffer(int min_length = 0);
    void ReleaseBuffer(int new_length = -1);

private:
    std::string m_str;
};
