/*
 * Builds small PDFs whose text grows far beyond the file's size: one compresses a repeated chunk
 * into a single page stream, the other chains forms that each draw the one below fanout times.
 * assemble_pdf numbers objects from 1 in list order, so fixed references such as 2 0 R and 4 0 R
 * rely on each object's place in the list.
 */
#include "import/pdf_flood.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

#include "import/pdf_writer.h"

namespace morvane::testing_pdf {
namespace {

const char kCatalog[] = "<< /Type /Catalog /Pages 2 0 R >>";
const char kPages[] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
const char kFont[] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

std::string stream_object(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Deflates `chunk` repeated `times` times without holding the whole inflated text.
std::string deflate_repeated(const std::string& head, const std::string& chunk, size_t times, const std::string& tail) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit");
  std::string out;
  std::vector<unsigned char> buffer(1 << 16);
  // Loops while a call fills the whole buffer, since deflate may still hold output; with Z_FINISH
  // the loop ends once the stream is complete.
  auto feed = [&](const std::string& data, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      if (deflate(&z, flush) == Z_STREAM_ERROR) throw std::runtime_error("deflate");
      out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(head, Z_NO_FLUSH);
  for (size_t i = 0; i < times; ++i) feed(chunk, Z_NO_FLUSH);
  feed(tail, Z_FINISH);
  deflateEnd(&z);
  return out;
}

const std::string kLetters(100, 'A');

}  // namespace

// Each line is 105 bytes, so a chunk holds 105,000; for 100 MiB, 104,857,600 / 105,000 + 1 gives
// 999 chunks, or 104,895,000 bytes, just above the request.
std::string inflating_pdf(size_t inflated_bytes) {
  std::string chunk;
  for (int i = 0; i < 1000; ++i) chunk += "(" + kLetters + ") '\n";
  const size_t times = inflated_bytes / chunk.size() + 1;
  std::string content = deflate_repeated("BT /F1 8 Tf 9 TL 40 800 Td\n", chunk, times, "ET\n");
  return assemble_pdf({kCatalog, kPages,
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
                       "/Contents 5 0 R >>",
                       kFont, stream_object("/Filter /FlateDecode", content)});
}

std::string nested_forms_pdf(int depth, int fanout) {
  // Objects: 1 catalog, 2 pages, 3 page, 4 font, 5 page content, 6.. forms (6 the innermost).
  std::vector<std::string> objects = {kCatalog, kPages, "", kFont};
  auto draws = [](int form) {
    return "<< /XObject << /Fm " + std::to_string(form) + " 0 R >> /Font << /F1 4 0 R >> >>";
  };
  auto repeated = [&] {
    std::string out;
    for (int i = 0; i < fanout; ++i) out += "/Fm Do\n";
    return out;
  };
  // Forms sit at objects 6 up to 6 + depth − 1; the page content draws the top one fanout times
  // and each form draws the one below, so depth 4 and fanout 32 run the innermost form 32^4 =
  // 1,048,576 times.
  const int top = 6 + depth - 1;
  objects.push_back(stream_object("", repeated()));
  // The page is filled in only now because it names the top form; the empty slot kept it at object
  // 3.
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + draws(top) + " /Contents 5 0 R >>";
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources ";
  objects.push_back(
      stream_object(form + "<< /Font << /F1 4 0 R >> >>", "BT /F1 8 Tf 40 400 Td (" + kLetters + ") Tj ET"));
  for (int level = 1; level < depth; ++level) objects.push_back(stream_object(form + draws(5 + level), repeated()));
  return assemble_pdf(objects);
}

}  // namespace morvane::testing_pdf
