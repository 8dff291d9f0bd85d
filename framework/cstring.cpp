/*
 * Searches, cuts, recases and formats the text that CString holds. Find and the cutting methods
 * leave the object alone and bring counts into range; the recasing methods, Format and the buffer
 * pair change it in place.
 */
#include "framework/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

int CString::Find(LPCSTR sub, int start) const {
    // A start equal to the length is allowed, but only an empty sub can be found there.
    if (!sub || start < 0 || start > GetLength()) return -1;
    const size_t at = m_str.find(sub, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(char c, int start) const {
    if (start < 0 || start > GetLength()) return -1;
    const size_t at = m_str.find(c, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int count) const {
    return CString(m_str.substr(0, static_cast<size_t>(std::clamp(count, 0, GetLength()))));
}

CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    // Mid(3, 10) on "hello" reaches 13, past 5, so count becomes 2 and the result is "lo"; a
    // negative count also means up to the end.
    if (count < 0 || first + count > GetLength()) count = GetLength() - first;
    return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_str.substr(static_cast<size_t>(GetLength() - count)));
}

// Only ASCII letters change case: the Windows-1250 letters above 127 are left alone.
CString& CString::MakeUpper() {
    for (char& c : m_str)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : m_str)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return *this;
}

void CString::Format(LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the writing call needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        m_str.clear();
        return;
    }
    // Formatting 42 with "%d" gives n = 2, so 3 bytes hold the digits and the zero. Writing to a
    // separate string lets an argument point into m_str.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, again);
    va_end(again);
    out.resize(static_cast<size_t>(n));
    m_str = std::move(out);
}

LPSTR CString::GetBuffer(int min_length) {
    const size_t keep = m_str.size();
    // GetBuffer(10) on "abc" makes 11 bytes, and GetLength counts the padding until ReleaseBuffer
    // cuts it.
    m_str.resize(std::max(keep, static_cast<size_t>(std::max(0, min_length))) + 1, '\0');
    return m_str.data();
}

void CString::ReleaseBuffer(int new_length) {
    const size_t length =
        new_length >= 0 ? static_cast<size_t>(new_length) : std::strlen(m_str.c_str());
    m_str.resize(std::min(length, m_str.size()));
}
