#pragma once
// The whole of the helper ombrel-pdf-text but its parser: it reads a PDF on
// standard input and answers on standard output with the text of its first
// <pages> pages, in frames (platform/pdf_answer.h), under the system-call
// filter (platform/system_call_filter.h), which it installs before it
// reads anything. The helper passes PdfText::read; the tests build the same
// entry around a parser that misbehaves, to see the filter stop it.
#include "platform/pdf_text.h"

namespace PdfText {

using Reader = std::function<Reading(const QByteArray &bytes, int maxPages, const Progress &progress)>;

// argv: the program, then the number of pages (digits only, at most four).
// 0 once it has answered; 2 for arguments out of form, 1 when it cannot read
// or answer, SystemCallFilter::refusedCode when it cannot be filtered.
int helperMain(int argc, char *argv[], const Reader &read);

} // namespace PdfText
