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
// `value` is a field's bytes as sent: the bytes inside an encoded word are
// that word's own, read in its charset whatever they are (some mailers put
// 8-bit bytes there unencoded), and the text around the words is UTF-8
// (RFC 6532) or, where it is not, ISO Latin-1, decided for this value alone.
QString decodeWords(const QByteArray &value);
// The Subject, From and Date fields of a header block (CR LF lines), as
// the server sent its bytes: each field is read apart from the others, so
// one written in an older 8-bit charset leaves the rest in UTF-8.
MailHeader header(const QByteArray &block, const QString &id, bool unread);
} // namespace MailParsing
