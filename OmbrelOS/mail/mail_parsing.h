#pragma once
// The text work of the mail reader: quoting the LOGIN arguments, decoding
// the encoded words of header values (RFC 2047), and turning the header
// block of one message into a MailHeader. No state; any thread.
#include "mail/mail_account.h"

namespace MailParsing {
// `value` as an IMAP quoted string. Throws WorkspaceError "A conta contém
// caracteres inválidos." for any control character, so that no user name
// or password can end the command or start another.
QByteArray quoted(const QString &value);
// Replaces each decodable encoded word by its text, in whatever charset the
// platform's converters know (UTF-8 for one they do not; a language after
// "*" in the charset's name, RFC 2231, is no part of it). The bytes of
// neighbouring words of one charset are read together, since senders cut a
// character of several bytes between two words. White space between two
// decoded words that stand side by side is dropped, as RFC 2047 (section
// 6.2) has it, rather than kept: senders split a long subject into several
// words, and keeping the space would cut it where the sender's program chose.
// White space next to plain text or to a word left encoded stays.
QString decodeWords(const QString &text);
// The Subject, From and Date fields of a header block (CR LF lines).
MailHeader header(const QString &block, const QString &id, bool unread);
} // namespace MailParsing
