/*
 * Wraps libsodium's Argon2 string hashing. hash makes a self-describing hash string, and verify
 * checks typed text against either such a hash or a legacy clear value. A process-wide flag lowers
 * the cost for tests. libsodium is initialised once, on first use; hash fails and verify reports
 * no match when that initialisation failed.
 */
#include "app/PasswordHash.h"

#include <sodium.h>

#include <atomic>

namespace sd {

namespace {

std::atomic<bool> minimumCost{false};

bool ready()
{
    // The static local runs sodium_init only once, on the first call, even with several threads.
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

} // namespace

bool PasswordHash::isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

Result<QString> PasswordHash::hash(const QString &password)
{
    if (!ready())
        return makeError(ErrorCode::InternalError, QStringLiteral("libsodium could not be initialised"));
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES] = {};
    // The flag is read on every call, so only hashes made after the switch are cheaper; verify
    // reads each hash's own limits from its string.
    const unsigned long long ops = minimumCost ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t memory = minimumCost ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), ops, memory) != 0)
        return makeError(ErrorCode::InternalError, QStringLiteral("password hashing ran out of memory"));
    return QString::fromLatin1(out);
}

PasswordHash::Match PasswordHash::verify(const QString &stored, const QString &typed)
{
    if (stored.isEmpty() || typed.isEmpty() || !ready())
        return Match::No;
    const QByteArray given = typed.toUtf8();
    if (isHash(stored)) {
        // The hash string is plain ASCII, so Latin-1 keeps its bytes as they are.
        const QByteArray text = stored.toLatin1();
        return crypto_pwhash_str_verify(text.constData(), given.constData(),
                                        static_cast<unsigned long long>(given.size())) == 0
                   ? Match::Yes
                   : Match::No;
    }
    // A legacy clear value. The legacy server compared trimmed text (char columns).
    const QByteArray legacy = stored.trimmed().toUtf8();
    // sodium_memcmp compares a fixed length, so the lengths must agree first; a stored value of
    // blanks only is empty after trimming and never matches.
    if (legacy.isEmpty() || legacy.size() != given.size())
        return Match::No;
    return sodium_memcmp(legacy.constData(), given.constData(), static_cast<size_t>(given.size())) == 0 ? Match::YesLegacy
                                                                                                      : Match::No;
}

void PasswordHash::useMinimumCostForTests()
{
    minimumCost = true;
}

} // namespace sd
