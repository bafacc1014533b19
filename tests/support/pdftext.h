#pragma once

#include <QString>
#include <QStringList>

namespace vk::test {

// The text of a PDF file as pdftotext lays it out (columns kept), one string
// per page; empty when the file cannot be read. With fixedPitch (the width of
// one character in points) a monospaced text comes back with its blanks
// exactly, less the indent that all lines of a page share (the page margin).
QStringList PdfPages(const QString& path, double fixedPitch = 0);

} // namespace vk::test
