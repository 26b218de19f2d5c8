#pragma once

#include "core/Result.h"

#include <QString>

namespace sd {

// Passwords and second passwords are kept as Argon2id hashes (libsodium
// crypto_pwhash_str, "$argon2id$..." text of about 100 characters) in the columns that
// once held them in clear. A value that is not such a hash is a legacy clear password:
// it is accepted once, and the caller then replaces it by its hash.
namespace PasswordHash {

enum class Match {
    No,
    Yes,
    YesLegacy, // matched a legacy clear value: store hash(typed) in its place
};

// A new hash of password (interactive limits). Fails only when libsodium cannot be
// initialised or runs out of memory.
Result<QString> hash(const QString &password);

// Compares typed with what is stored. An empty stored value or an empty typed value
// never matches.
Match verify(const QString &stored, const QString &typed);

bool isHash(const QString &stored);

// Hashes made after this call use libsodium's minimum limits. Tests only: it keeps
// test runs short and is never called by the station or its tools.
void useMinimumCostForTests();

} // namespace PasswordHash

} // namespace sd
