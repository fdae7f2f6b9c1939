// ombrel-pdf-text <pages>: reads a PDF on standard input and answers on
// standard output with the text of its first <pages> pages
// (platform/pdf_helper_entry.h). The program starts one for each PDF it
// reads, so that a file that crashes Poppler, or makes it run or grow
// without end, ends this process and not the program; and one that takes
// Poppler over finds a process that can start nothing, write no file and
// reach no one.
#include "platform/pdf_helper_entry.h"

int main(int argc, char *argv[]) { return PdfText::helperMain(argc, argv, PdfText::read); }
