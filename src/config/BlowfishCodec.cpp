#include "config/BlowfishCodec.h"

#include "config/Base64.h"
#include "config/TarnSettings.h"
#include "text/Utf8.h"

// The BF_* block functions are deprecated in OpenSSL 3 in favour of EVP, which would need the
// legacy provider module at run time; the block primitive is all we need here.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <algorithm>
#include <future>
#include <openssl/blowfish.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <stdexcept>

namespace tarn {
namespace {

using TBlock = std::array<unsigned char, 8>;

// Wipes what it holds when it goes out of scope.
template <typename T> struct TWiped {
    T Value{};
    TWiped() = default;
    TWiped(const TWiped&) = delete;
    TWiped& operator=(const TWiped&) = delete;
    ~TWiped() { OPENSSL_cleanse(&Value, sizeof Value); }
};

class TBlowfishKey {
public:
    explicit TBlowfishKey(std::u16string_view password) {
        std::string bytes = Utf16LeBytes(password);
        if (bytes.empty())
            throw std::invalid_argument("Blowfish codec: no password");
        if (bytes.size() <= 56) {
            BF_set_key(&FKey.Value, static_cast<int>(bytes.size()),
                       reinterpret_cast<const unsigned char*>(bytes.data()));
        } else {
            TWiped<std::array<unsigned char, SHA_DIGEST_LENGTH>> digest;
            SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                 digest.Value.data());
            BF_set_key(&FKey.Value, SHA_DIGEST_LENGTH, digest.Value.data());
        }
        OPENSSL_cleanse(bytes.data(), bytes.size());
    }

    void Encipher(const unsigned char* in, unsigned char* out) const {
        BF_ecb_encrypt(in, out, &FKey.Value, BF_ENCRYPT);
    }
    void Decipher(const unsigned char* in, unsigned char* out) const {
        BF_ecb_encrypt(in, out, &FKey.Value, BF_DECRYPT);
    }
    // CBC over whole blocks in one library call: the block-by-block loop cost more than the
    // cipher itself on a large skin.
    void DecipherChained(const unsigned char* in, unsigned char* out, size_t length,
                         const unsigned char* iv) const {
        TWiped<TBlock> chain;
        std::copy(iv, iv + 8, chain.Value.begin());
        BF_cbc_encrypt(in, out, static_cast<long>(length), &FKey.Value, chain.Value.data(),
                       BF_DECRYPT);
    }

private:
    TWiped<BF_KEY> FKey;
};

void XorInto(unsigned char* target, const unsigned char* with) {
    for (int i = 0; i < 8; ++i)
        target[i] ^= with[i];
}

auto Bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}
auto Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// 8-bit cipher feedback over data in place; the register starts as iv.
void Cfb8(const TBlowfishKey& key, const unsigned char* iv, unsigned char* data, size_t n,
          bool encipher) {
    TWiped<TBlock> shift, stream;
    std::copy(iv, iv + 8, shift.Value.begin());
    for (size_t i = 0; i < n; ++i) {
        key.Encipher(shift.Value.data(), stream.Value.data());
        unsigned char in = data[i];
        data[i] = static_cast<unsigned char>(in ^ stream.Value[0]);
        unsigned char cipherByte = encipher ? data[i] : in;
        std::copy(shift.Value.begin() + 1, shift.Value.end(), shift.Value.begin());
        shift.Value[7] = cipherByte;
    }
}

std::string Encipher(std::string_view plain, const TBlowfishKey& key, const TBlock& iv) {
    const size_t n = plain.size();
    if (n == 0)
        return {};
    std::string out(8 + n, '\0');
    unsigned char* o = Bytes(out);
    std::copy(iv.begin(), iv.end(), o);
    std::copy(plain.begin(), plain.end(), out.begin() + 8);
    unsigned char* body = o + 8;
    if (n < 8) {
        Cfb8(key, o, body, n, true);
        return out;
    }
    const size_t blocks = n / 8, r = n % 8;
    const size_t chained = r == 0 ? blocks : blocks - 1;
    const unsigned char* previous = o;
    for (size_t i = 0; i < chained; ++i) {
        unsigned char* block = body + 8 * i;
        XorInto(block, previous);
        key.Encipher(block, block);
        previous = block;
    }
    if (r == 0)
        return out;
    // Ciphertext stealing: X and Y are both chained from the block before them.
    unsigned char* last = body + 8 * chained; // Pm followed by the tail T
    TWiped<TBlock> x, y;
    std::copy(last, last + 8, x.Value.begin());
    XorInto(x.Value.data(), previous);
    key.Encipher(x.Value.data(), x.Value.data());
    std::copy(last + 8, last + 8 + r, y.Value.begin());
    std::copy(x.Value.begin() + r, x.Value.end(), y.Value.begin() + r);
    XorInto(y.Value.data(), previous);
    key.Encipher(y.Value.data(), y.Value.data());
    std::copy(y.Value.begin(), y.Value.end(), last);
    std::copy(x.Value.begin(), x.Value.begin() + r, last + 8);
    return out;
}

// Where the plaintext of n bytes stops being plain CBC: the last partial block and the whole
// block before it are stolen; below one block nothing is chained.
size_t ChainedEnd(size_t n) {
    if (n < 8)
        return 0;
    const size_t r = n % 8;
    return r == 0 ? n : n - 8 - r;
}

// Deciphers the plaintext bytes [from, to) of cipher into out. Every plaintext block needs only
// its own and the preceding cipher block, so ranges decipher independently; from is a multiple of
// 8 and a range that does not reach the end stops at or before ChainedEnd.
void DecipherRange(std::string_view cipher, const TBlowfishKey& key, size_t from, size_t to,
                   unsigned char* out) {
    const unsigned char* c = Bytes(cipher);
    const size_t n = cipher.size() - 8;
    if (n < 8) {
        std::copy(c + 8, c + 8 + n, out);
        Cfb8(key, c, out, n, false);
        return;
    }
    const size_t chainedEnd = ChainedEnd(n);
    const size_t chainedTo = std::min(to, chainedEnd);
    if (chainedTo > from)
        key.DecipherChained(c + 8 + from, out, chainedTo - from, c + from);
    if (to != n || chainedEnd == n)
        return;
    const size_t r = n % 8;
    const unsigned char* v = c + chainedEnd;     // the cipher block before the stolen pair
    const unsigned char* y = c + 8 + chainedEnd; // Y followed by the first r bytes of X
    unsigned char* last = out + (chainedEnd - from);
    TWiped<TBlock> z, x;
    key.Decipher(y, z.Value.data());
    XorInto(z.Value.data(), v); // T followed by the last 8 - r bytes of X
    std::copy(y + 8, y + 8 + r, x.Value.begin());
    std::copy(z.Value.begin() + r, z.Value.end(), x.Value.begin() + r);
    key.Decipher(x.Value.data(), x.Value.data());
    XorInto(x.Value.data(), v);
    std::copy(x.Value.begin(), x.Value.end(), last);
    std::copy(z.Value.begin(), z.Value.begin() + r, last + 8);
}

std::string Decipher(std::string_view cipher, const TBlowfishKey& key) {
    if (cipher.size() <= 8)
        return {};
    std::string out(cipher.size() - 8, '\0');
    DecipherRange(cipher, key, 0, out.size(), Bytes(out));
    return out;
}

TBlock RandomIv() {
    TBlock iv{};
    if (RAND_bytes(iv.data(), static_cast<int>(iv.size())) != 1)
        throw std::runtime_error("Blowfish codec: no random bytes");
    return iv;
}

TBlock DerivedIv(std::string_view plain, std::u16string_view password) {
    std::string input(reinterpret_cast<const char*>(password.data()),
                      password.size() * sizeof(char16_t));
    input += plain;
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest.data());
    TBlock iv{};
    std::copy_n(digest.begin(), iv.size(), iv.begin());
    return iv;
}

void Wipe(std::string& s) {
    OPENSSL_cleanse(s.data(), s.size());
}

} // namespace

namespace detail {
std::string BlowfishEncryptWithIv(std::string_view plain, std::u16string_view password,
                                  const std::array<unsigned char, 8>& iv) {
    return Encipher(plain, TBlowfishKey(password), iv);
}
} // namespace detail

std::string BlowfishEncryptBytes(std::string_view plain, std::u16string_view password,
                                 TIvSource ivSource) {
    TBlowfishKey key(password);
    if (plain.empty())
        return {};
    return Encipher(plain, key,
                    ivSource == TIvSource::isDerived ? DerivedIv(plain, password) : RandomIv());
}

void BlowfishDecryptStream(std::string_view cipher, std::string& plain,
                           std::u16string_view password) {
    TBlowfishKey key(password);
    std::string result = Decipher(cipher, key);
    plain += result;
    Wipe(result);
}

bool BlowfishDecryptPieces(std::string_view cipher, std::u16string_view password, size_t pieceSize,
                           const std::function<bool(std::string_view)>& consume) {
    TBlowfishKey key(password);
    if (cipher.size() <= 8)
        return true;
    const size_t n = cipher.size() - 8;
    const size_t step = std::max<size_t>(8, (pieceSize + 7) / 8 * 8);
    // The stolen tail deciphers with the piece before it, so no piece boundary falls inside it.
    const size_t lastStart = std::min(n, ChainedEnd(n)) / step * step;
    auto pieceEnd = [&](size_t from) { return from >= lastStart ? n : from + step; };
    std::string buffers[2];
    auto decipher = [&](size_t from, std::string& buffer) {
        buffer.resize(pieceEnd(from) - from);
        DecipherRange(cipher, key, from, pieceEnd(from), Bytes(buffer));
    };
    decipher(0, buffers[0]);
    bool consumed = true;
    for (size_t from = 0, current = 0; consumed && from < n; from = pieceEnd(from)) {
        std::future<void> next;
        const size_t nextFrom = pieceEnd(from);
        if (nextFrom < n)
            next =
                std::async(std::launch::async, decipher, nextFrom, std::ref(buffers[1 - current]));
        consumed = consume(buffers[current]);
        if (next.valid())
            next.get();
        current = 1 - current;
    }
    Wipe(buffers[0]);
    Wipe(buffers[1]);
    return consumed;
}

std::string BlowfishEncryptMemory(std::string_view bytes, std::u16string_view password) {
    return Base64Encode(BlowfishEncryptBytes(bytes, password));
}

std::string BlowfishEncryptText(std::u16string_view text, std::u16string_view password) {
    std::string bytes = Utf16LeBytes(text);
    std::string base64 = BlowfishEncryptMemory(bytes, password);
    Wipe(bytes);
    return base64;
}

std::u16string BlowfishDecryptText(std::string_view base64, std::u16string_view password) {
    TBlowfishKey key(password);
    std::string cipher = Base64Decode(base64).value_or(std::string());
    std::string plain = Decipher(cipher, key);
    std::u16string text = Utf16FromLeBytes(plain);
    Wipe(plain);
    return text;
}

std::u16string CodecPassword(std::string_view asciiPassword) {
    return std::u16string(asciiPassword.begin(), asciiPassword.end());
}

std::string EncryptSettingText(std::u16string_view text) {
    return BlowfishEncryptText(text, CodecPassword(settings::kCommonTextPassword));
}

std::u16string DecryptSettingText(std::string_view base64) {
    return BlowfishDecryptText(base64, CodecPassword(settings::kCommonTextPassword));
}

std::string EncryptStartRecord(std::string_view bytes) {
    return BlowfishEncryptMemory(bytes, CodecPassword(settings::kStartRecordPassword));
}

} // namespace tarn
