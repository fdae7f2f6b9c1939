#pragma once
// What the Moloni connector exchanges with the invoicing service and with
// the keyring: the stored connection of a space, the service's replies,
// and one prepared import waiting for the user's approval.
#include "core/decimal.h"
#include "core/json_fwd.h"
#include "finance/finance.h"

#include <QStringList>

// The connection of one space to one Moloni account. It lives only in the
// keyring (MoloniVault), never in the world document; the account's user
// name and password are used once for the grant and are not part of it.
struct MoloniCredentials {
    QString clientID; // the account's "Developer ID"
    QString secret;   // the client secret of clientID
    QString access;   // current access token
    QString refresh;  // current refresh token
    Instant expires;  // when `access` stops being valid

    MoloniCredentials() = default;
    MoloniCredentials(QString clientID, QString secret, QString access, QString refresh, Instant expires)
        : clientID(std::move(clientID)), secret(std::move(secret)), access(std::move(access)),
          refresh(std::move(refresh)), expires(expires) {}
    bool operator==(const MoloniCredentials &) const = default;

    template <class F>
    static void fields(F &&f)
    {
        f("clientID", &MoloniCredentials::clientID);
        f("secret", &MoloniCredentials::secret);
        f("access", &MoloniCredentials::access);
        f("refresh", &MoloniCredentials::refresh);
        f("expires", &MoloniCredentials::expires);
    }
};
JSON_RECORD(MoloniCredentials)

// The replies read the service's own snake_case keys; keys beyond these are
// ignored, and a missing or null optional key reads as absent.
namespace MoloniAPI {
// The token endpoint's reply, for the password and the refresh grant alike.
struct Token {
    QString access_token;
    QString refresh_token;
    qint64 expires_in = 0; // seconds

    template <class F>
    static void fields(F &&f)
    {
        f("access_token", &Token::access_token);
        f("refresh_token", &Token::refresh_token);
        f("expires_in", &Token::expires_in);
    }
};
} // namespace MoloniAPI
JSON_RECORD(MoloniAPI::Token)

struct MoloniCompany {
    qint64 company_id = 0;
    QString name;

    qint64 id() const { return company_id; }

    template <class F>
    static void fields(F &&f)
    {
        f("company_id", &MoloniCompany::company_id);
        f("name", &MoloniCompany::name);
    }
};
JSON_RECORD(MoloniCompany)

// One sales or supplier invoice as the service lists it.
struct MoloniDocument {
    struct Currency {
        std::optional<QString> iso4217;

        template <class F>
        static void fields(F &&f)
        {
            f("iso4217", &Currency::iso4217);
        }
    };

    qint64 document_id = 0;
    qint64 number = 0;
    qint64 status = 0; // 1 closed; 0 draft and 2 annulled; others ignored
    QString date;      // only the first ten characters are read, year-month-day
    std::optional<QString> expiration_date;
    std::optional<QString> entity_name;
    // Euros, read from the reply's digits as written: never through a
    // binary floating-point number, so cents round exactly.
    Decimal net_value;
    std::optional<qint64> exchange_currency_id; // absent or 0: none
    std::optional<Currency> exchange_currency;

    // The finance entry of a closed invoice, none for any other status.
    // Throws WorkspaceError for a foreign currency, an unreadable issue date
    // or an amount outside 1 cent to one thousand million euros.
    std::optional<FinanceEntry> entry(qint64 company, FinanceKind kind) const;

    template <class F>
    static void fields(F &&f)
    {
        f("document_id", &MoloniDocument::document_id);
        f("number", &MoloniDocument::number);
        f("status", &MoloniDocument::status);
        f("date", &MoloniDocument::date);
        f("expiration_date", &MoloniDocument::expiration_date);
        f("entity_name", &MoloniDocument::entity_name);
        f("net_value", &MoloniDocument::net_value);
        f("exchange_currency_id", &MoloniDocument::exchange_currency_id);
        f("exchange_currency", &MoloniDocument::exchange_currency);
    }
};
JSON_RECORD(MoloniDocument::Currency)
JSON_RECORD(MoloniDocument)

// One prepared import: sales invoices first, then supplier invoices, each
// in the service's order; and the import keys of drafts and annulled
// documents whose earlier entries the approval archives.
struct MoloniImport {
    QList<FinanceEntry> entries;
    QStringList archiveIDs;
};

// Decoding of the service's replies. Each throws json::DecodeError for a
// reply that is not JSON, has another shape, lacks a required key or holds
// a value of the wrong JSON type (a number sent as text, say).
namespace MoloniReplies {
MoloniAPI::Token token(QByteArrayView bytes);
QList<MoloniCompany> companies(QByteArrayView bytes);
QList<MoloniDocument> documents(QByteArrayView bytes);

// "moloni:<company>:<document>", the key of an imported document.
QString importKey(qint64 company, qint64 document);
// The cents of an amount in euros, half away from zero; none when it does
// not fit a 64-bit count.
std::optional<qint64> cents(const Decimal &euros);
} // namespace MoloniReplies
