#include "update/sha256_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// However the bytes are cut into pieces, the digest is that of all of them; a digest taken
// midway leaves the stream going on, and a restart forgets what came before.
TEST(Sha256Stream, DigestOfPiecesIsThatOfTheWhole) {
    std::string body;
    for (int i = 0; i < 300000; ++i)
        body.push_back(static_cast<char>(i * 7 + i / 251));
    for (const std::size_t piece : {1u, 63u, 64u, 100u, 65536u, 300000u}) {
        Sha256Stream stream;
        stream.Add("stale", 5);
        stream.Restart();
        for (std::size_t at = 0; at < body.size(); at += piece) {
            stream.Add(body.data() + at, std::min(piece, body.size() - at));
            if (at == 0) {
                EXPECT_EQ(stream.Digest(), Sha256(body.data(), std::min(piece, body.size())));
            }
        }
        EXPECT_EQ(stream.Digest(), Sha256(body.data(), body.size())) << piece;
    }
    EXPECT_EQ(Sha256Stream().Digest(), Sha256("", 0));
}

} // namespace
