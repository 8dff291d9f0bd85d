// The system's own file checksum: a position-weighted sum of the bytes, taken as signed, with
// the weights 1 to 1,024 repeating; the result is the complement of the sum modulo 512,000.
// It binds every file on the download server, so its value must never change.
#pragma once

#include <cstddef>
#include <cstdint>

// A value from 0 to 511,999; an absent buffer gives 0.
int ComputeChecksum(const void* data, std::size_t length);

// The checksum of bytes that arrive in pieces: Add each piece in order; Result then equals
// ComputeChecksum over all of them. Pieces whose lengths are multiples of 1,024 go fastest.
class ChecksumBuilder {
public:
    void Add(const void* data, std::size_t length);
    int Result() const;

private:
    std::uint32_t m_uSum = 0;
    std::size_t m_nLength = 0;
};
