// morvane_draw_icon SIZE FILE: draws the product icon (a gold "M" on a navy tile with rounded
// corners, as the front end's product images) as a SIZE × SIZE PNG.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

// The letter as one stroked polyline in unit coordinates, and its width.
constexpr double kStroke[][2] = {{0.27, 0.72}, {0.27, 0.3}, {0.5, 0.58}, {0.73, 0.3}, {0.73, 0.72}};
constexpr double kStrokeWidth = 0.11;
constexpr double kCornerRadius = 0.22;

void rounded_square(cairo_t* cr, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, 1 - r, r, r, -std::numbers::pi / 2, 0);
  cairo_arc(cr, 1 - r, 1 - r, r, 0, std::numbers::pi / 2);
  cairo_arc(cr, r, 1 - r, r, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, r, r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: morvane_draw_icon SIZE FILE\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size, size);
  rounded_square(cr, kCornerRadius);
  cairo_set_source_rgb(cr, 0x1e / 255.0, 0x3a / 255.0, 0x5f / 255.0);
  cairo_fill(cr);
  cairo_move_to(cr, kStroke[0][0], kStroke[0][1]);
  for (const auto& point : kStroke) cairo_line_to(cr, point[0], point[1]);
  cairo_set_line_width(cr, kStrokeWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgb(cr, 0xc9 / 255.0, 0xa8 / 255.0, 0x4c / 255.0);
  cairo_stroke(cr);
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[2]);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "morvane_draw_icon: %s\n", cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
