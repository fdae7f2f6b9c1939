#pragma once
// The Architect chat's rules: its texts and the wire form of one request to the AI provider and of
// its reply. The chat itself (sending, storing the answer, holding and
// approving the proposal) is ArchitectChat::Session, in
// architect/services/architect_chat.h.
#include "architect/chat_line.h"
#include "office/studio.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace ArchitectChat {

inline constexpr int historyLines = 12;
inline constexpr int maxOutputTokens = 1800;

// The request, exposed for the tests of its wire form.
QString instructions(const QString &spaceName, const Studio &plan);
QByteArray requestBody(const QString &model, const QString &instructions, const QList<ChatLine> &history);
// The reply's texts joined by line feeds; empty when there are none.
QString replyText(const QByteArray &body); // throws json::DecodeError

QString noKeyMessage();
QString cancelledMessage();
QString spaceChangedMessage();
QString staleMessage();

} // namespace ArchitectChat
