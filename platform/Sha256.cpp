/*
 * Computes SHA-256 and builds keyed hashing and key derivation on top of it. Sha256 feeds whole
 * 64-byte blocks to Compress, which folds each into eight running words, then pads and folds the
 * tail. HmacSha256 hashes twice behind key-derived prefixes, and Pbkdf2Sha256Hex chains HMAC
 * calls. Digests pass between these layers as raw bytes and become hex only at the end.
 */
#include "platform/Sha256.h"

#include <algorithm>
#include <bit>

namespace platform {

namespace {

constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Updates state in place, so blocks must be passed in message order; reads exactly 64 bytes of
// block.
void Compress(std::uint32_t state[8], const std::uint8_t block[64]) {
    std::uint32_t w[64];
    // Big-endian whatever the host's byte order: bytes 01 02 03 04 give 0x01020304.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
    // Each word depends on earlier ones, the nearest two back, so the schedule fills upward.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
        const std::uint32_t ch = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + ch + K[i] + w[i];
        const std::uint32_t s0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
        const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + maj;
        // Shifted from h down so each variable takes its neighbour's old value; e and a come from
        // sums worked out before the shift.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The rounds' result is added to the previous state, not stored over it, which carries earlier
    // blocks into the digest.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

}  // namespace

std::array<std::uint8_t, 32> Sha256(std::string_view bytes) {
    std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t block[64];
    std::size_t i = 0;
    for (; i + 64 <= bytes.size(); i += 64) {
        for (int k = 0; k < 64; ++k) block[k] = static_cast<std::uint8_t>(bytes[i + k]);
        Compress(state, block);
    }
    // Padding: a 1 bit, zeros, then the length in bits as a big-endian 64-bit number; the tail
    // of the message and its padding fill one or two blocks.
    std::uint8_t tail[128] = {};
    const std::size_t rest = (bytes.size() - i) & 63;  // always below 64; the mask says so to the compiler
    for (std::size_t k = 0; k < rest; ++k) tail[k] = static_cast<std::uint8_t>(bytes[i + k]);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 length bytes need nine free places: a rest of 55 just fills 64,
    // while 56 needs a second block.
    const std::size_t tailLength = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    // The highest byte goes first: a 3-byte message has 24 bits, so tail[63] is 24 and the seven
    // bytes before it are 0.
    for (int k = 0; k < 8; ++k) tail[tailLength - 8 + k] = static_cast<std::uint8_t>(bits >> (56 - 8 * k));
    Compress(state, tail);
    if (tailLength == 128) Compress(state, tail + 64);

    std::array<std::uint8_t, 32> digest{};
    for (int k = 0; k < 8; ++k)
        for (int b = 0; b < 4; ++b) digest[4 * k + b] = static_cast<std::uint8_t>(state[k] >> (24 - 8 * b));
    return digest;
}

namespace {
std::string Hex(const std::array<std::uint8_t, 32>& digest) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : digest) {
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 15]);
    }
    return out;
}

// Borrows the digest's bytes without copying, so the array must outlive the view.
std::string_view AsText(const std::array<std::uint8_t, 32>& digest) {
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}
}  // namespace

std::string Sha256Hex(std::string_view bytes) { return Hex(Sha256(bytes)); }

std::array<std::uint8_t, 32> HmacSha256(std::string_view key, std::string_view message) {
    constexpr std::size_t BLOCK = 64;
    std::string keyBlock(BLOCK, '\0');
    // A longer key is replaced by its 32-byte digest; a key of exactly 64 bytes is used as it is.
    // Bytes not filled stay zero.
    if (key.size() > BLOCK) {
        const auto hashed = Sha256(key);
        std::copy(hashed.begin(), hashed.end(), keyBlock.begin());
    } else {
        std::copy(key.begin(), key.end(), keyBlock.begin());
    }
    std::string inner(BLOCK, '\0'), outer(BLOCK, '\0');
    for (std::size_t i = 0; i < BLOCK; ++i) {
        inner[i] = static_cast<char>(keyBlock[i] ^ 0x36);
        outer[i] = static_cast<char>(keyBlock[i] ^ 0x5c);
    }
    const auto innerDigest = Sha256(inner + std::string(message));
    return Sha256(outer + std::string(AsText(innerDigest)));
}

std::string Pbkdf2Sha256Hex(std::string_view password, std::string_view salt, int iterations) {
    // One block is all a 32-byte key needs: U1 = HMAC(P, S || 1), Ui = HMAC(P, Ui-1), T = xor of all.
    std::string first(salt);
    // The explicit length keeps the three leading zeros; a plain C string would end at the first
    // one.
    first += std::string("\0\0\0\1", 4);
    auto u = HmacSha256(password, first);
    auto t = u;
    // Starts at 1 because U1 is already in t; a count of 1 returns it unchanged.
    for (int i = 1; i < iterations; ++i) {
        // The view reads the old u, which is overwritten only after the call has returned.
        u = HmacSha256(password, AsText(u));
        for (std::size_t k = 0; k < t.size(); ++k) t[k] ^= u[k];
    }
    return Hex(t);
}

}  // namespace platform
