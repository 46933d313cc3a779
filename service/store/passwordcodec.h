#pragma once

#include <QByteArray>
#include <QString>

// The stored form of remembered cloud passwords: the password's UTF-8 bytes enciphered with
// XXTEA (Corrected Block TEA) under a 16-byte key, as standard Base64 text.
//
// Block: ceil(L / 4) + 1 little-endian words, the plain bytes zero-padded, the last word L.
// Cipher text: 4 bytes per word. A password of 1-4 bytes gives 8 cipher bytes, 12 Base64
// characters.

// Enciphers length bytes under the 16-byte key. A new buffer of the cipher text followed by
// one zero byte, to be released with free(); outLength gets its length. Null for length 0
// or when no memory can be had.
char* xxteaEncrypt(const void* data, int length, const void* key16, int* outLength);
// Deciphers and checks the length word. A new buffer of the plain bytes followed by one
// zero byte, to be released with free(); outLength gets their number. Null for length 0,
// a failed check or no memory.
char* xxteaDecrypt(const void* data, int length, const void* key16, int* outLength);

namespace velmora::db {

// The key: the setting "password-key" of group "security" in the service utility's
// settings, its UTF-8 bytes cut or zero-padded to 16; without the setting the program's
// own key, under which every stored password so far was written.
QByteArray passwordKey();

// The stored form of password; empty for an empty password.
QString encodePassword(const QString& password);
// The password; empty when stored is empty or does not decode under the key. Characters
// outside the Base64 alphabet are skipped.
QString decodePassword(const QString& stored);

} // namespace velmora::db
