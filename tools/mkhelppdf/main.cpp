// Builds the operator's manual (PDF) from its Markdown source.
//   mkhelppdf SOURCE.md OUT.pdf
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

// Reads the Markdown file given first, lays it out as A4 with 20 mm margins and prints it to the
// PDF path given second. It returns 2 for a wrong call and 1 if reading or writing fails.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkhelppdf SOURCE.md OUT.pdf\n");
    return 2;
  }
  // This must be set before QGuiApplication is built, so the tool runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "mkhelppdf: cannot read %s\n", argv[1]);
    return 1;
  }
  QTextDocument doc;
  doc.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
  doc.setDefaultStyleSheet(QStringLiteral("table { border-collapse: collapse; } td, th { padding: 3px; }"));
  doc.setMarkdown(QString::fromUtf8(in.readAll()));

  QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
  pdf.setTitle(QStringLiteral("VelkaKDRZ – Anleitung"));
  pdf.setCreator(QStringLiteral("VelkaKDRZ"));
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  pdf.setResolution(300);
  doc.print(&pdf);
  // print() reports no result, so success is judged by whether the PDF file now exists.
  return QFile::exists(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
