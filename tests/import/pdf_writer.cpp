/*
 * Writes small PDF files for the tests: pdf_document lists the objects (catalog, page tree, one
 * Helvetica font, a page and its content stream per page, and optionally an encryption
 * dictionary), and assemble_pdf numbers them and writes the offset table and trailer. Text is
 * turned into WinAnsi bytes to match the font.
 */
#include "import/pdf_writer.h"

#include <cstdint>
#include <cstdio>
#include <map>

namespace morvane::testing_pdf {
namespace {

// The code points above Latin-1's printable range that WinAnsi holds, with their bytes.
const std::map<uint32_t, char> kWinAnsiExtras = {
    {0x20AC, '\x80'}, {0x2026, '\x85'}, {0x2013, '\x96'}, {0x2014, '\x97'}, {0x2018, '\x91'},
    {0x2019, '\x92'}, {0x201C, '\x93'}, {0x201D, '\x94'}, {0x2022, '\x95'}, {0x2212, '-'},
};

// Splits each line at runs of two spaces and places each piece at x = 40 + 6 × its byte column, so
// spacing shows as gaps: in «Alter Kontostand      1.000,00 H» the amount starts at column 22, x
// 172. Lines step down 14 points from y 800.
std::string content_stream(const PageLines& lines) {
  std::string out = "BT /F1 10 Tf\n";
  double y = 800;
  char buf[64];
  for (const std::string& utf8 : lines) {
    std::string line = to_win_ansi(utf8);
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      // An empty or blank line places nothing but still moves y down one line.
      if (i >= line.size()) break;
      size_t end = line.find("  ", i);
      if (end == std::string::npos) end = line.size();
      std::snprintf(buf, sizeof buf, "1 0 0 1 %.1f %.1f Tm ", 40.0 + 6.0 * static_cast<double>(i), y);
      out += buf + pdf_string(line.substr(i, end - i)) + " Tj\n";
      i = end;
    }
    y -= 14;
  }
  return out + "ET\n";
}

}  // namespace

// Backslash-escapes the three bytes that would end or break a literal string; every other byte is
// copied as it is.
std::string pdf_string(const std::string& win_ansi) {
  std::string out = "(";
  for (char c : win_ansi) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

std::string assemble_pdf(const std::vector<std::string>& objects, const std::string& trailer_extra) {
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t n = 0; n < objects.size(); ++n) {
    // The xref entry needs the byte offset where «n 0 obj» starts, taken before the object is
    // appended.
    offsets.push_back(out.size());
    out += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char buf[32];
  for (size_t offset : offsets) {
    // Each entry is 20 bytes: a ten-digit offset, generation 00000 and n, ending in a space and
    // newline.
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", offset);
    out += buf;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + trailer_extra +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// Decodes UTF-8 by its lead byte without checking the bytes after it; code points below 0x80 or
// from 0xA0 to 0xFF become one byte each (ü, C3 BC, gives 0xFC), listed extras go through the
// table, and anything else, 0x80–0x9F included, becomes «?».
std::string to_win_ansi(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = c;
    size_t length = 1;
    if (c >= 0xF0) {
      length = 4;
      cp = c & 0x07;
    } else if (c >= 0xE0) {
      length = 3;
      cp = c & 0x0F;
    } else if (c >= 0xC0) {
      length = 2;
      cp = c & 0x1F;
    }
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
    i += length;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
    } else if (auto it = kWinAnsiExtras.find(cp); it != kWinAnsiExtras.end()) {
      out += it->second;
    } else {
      out += '?';
    }
  }
  return out;
}

std::string pdf_document(const std::vector<PageLines>& pages, const PdfOptions& options) {
  std::vector<std::string> objects;  // object n is objects[n - 1]
  // Pages start at object 4: page p is object 4 + 2p and its stream is 5 + 2p, so two pages give
  // Kids 4 and 6 with streams 5 and 7.
  const size_t first_page = 4;
  std::string kids;
  for (size_t p = 0; p < pages.size(); ++p) kids += std::to_string(first_page + 2 * p) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (size_t p = 0; p < pages.size(); ++p) {
    std::string stream = content_stream(pages[p]);
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(first_page + 2 * p + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream");
  }
  std::string encrypt_ref;
  if (options.password_protected) {
    const std::string filler(64, 'A');  // 32 bytes as hex: matches no empty password
    objects.push_back("<< /Filter /Standard /V 1 /R 2 /O <" + filler + "> /U <" + filler + "> /P -4 >>");
    encrypt_ref = " /Encrypt " + std::to_string(objects.size()) +
                  " 0 R /ID [<00112233445566778899AABBCCDDEEFF> "
                  "<00112233445566778899AABBCCDDEEFF>]";
  }

  return assemble_pdf(objects, encrypt_ref);
}

}  // namespace morvane::testing_pdf
