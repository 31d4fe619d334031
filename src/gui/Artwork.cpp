/*
 * Paints the program's pictures with QPainter when they are asked for. The public functions pass a
 * drawing function and its grid to Render, directly or through IconOf, and Render scales the
 * painter so that one drawing serves every pixel size. Shapes are painted back to front, and a pen
 * or brush stays in force until the next one is set, so the order of calls within a drawing
 * matters. A QGuiApplication must exist first, as QPixmap needs one.
 */
#include "gui/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <initializer_list>

namespace quillet {
namespace {

using Drawing = void (*)(QPainter&);

// Draws drawing, designed on a grid of `grid` units, into a size x size
// transparent pixmap.
QPixmap Render(int size, int grid, Drawing drawing) {
  QPixmap pixmap(size, size);
  // A new pixmap's content is undefined until it is filled; without this, stray pixels could show
  // around the shapes.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The cast comes before the division, since 24 / 64 in integers would be 0. A 32-pixel image on
  // a 16-unit grid gets a factor of 2, which widens the pens too.
  painter.scale(static_cast<double>(size) / grid, static_cast<double>(size) / grid);
  drawing(painter);
  return pixmap;
}

QIcon IconOf(int grid, Drawing drawing, std::initializer_list<int> sizes) {
  QIcon icon;
  // Each size is drawn anew, not shrunk from a larger one, so thin lines are smoothed for the
  // pixels they really cover.
  for (int size : sizes) icon.addPixmap(Render(size, grid, drawing));
  return icon;
}

const QColor kInk(0x33, 0x3b, 0x47);
const QColor kPaper(0xfd, 0xfd, 0xfb);
const QColor kLine(0x8a, 0x96, 0xa8);
const QColor kBlue(0x2f, 0x6f, 0xc4);
const QColor kGold(0xf2, 0xa9, 0x1c);

QPen Outline(const QColor& color = kInk, double width = 1.0) {
  QPen pen(color, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

// A sheet of paper with a folded top-right corner.
void Sheet(QPainter& p, double x, double y, double w, double h) {
  const double fold = 3.5;
  QPainterPath sheet;
  sheet.moveTo(x, y);
  sheet.lineTo(x + w - fold, y);
  sheet.lineTo(x + w, y + fold);
  sheet.lineTo(x + w, y + h);
  sheet.lineTo(x, y + h);
  sheet.closeSubpath();
  p.setPen(Outline());
  p.setBrush(kPaper);
  p.drawPath(sheet);
  // The flap is an open path: filling closes it along the diagonal, while the stroke leaves that
  // side to the sheet's own outline.
  QPainterPath corner;
  corner.moveTo(x + w - fold, y);
  corner.lineTo(x + w - fold, y + fold);
  corner.lineTo(x + w, y + fold);
  p.setBrush(QColor(0xd9, 0xde, 0xe6));
  p.drawPath(corner);
}

void TextLines(QPainter& p, double x, double y, double w, int count, const QColor& color = kLine) {
  p.setPen(Outline(color, 1.0));
  // Odd lines end 2 units early, for a ragged edge: with x 4.5, y 6.5 and w 5 the first line ends
  // at 9.5 and the second, at y 8.5, ends at 7.5.
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(x, y + 2.0 * i), QPointF(x + w - (i % 2) * 2.0, y + 2.0 * i));
}

void DrawCreateDefine(QPainter& p) {
  Sheet(p, 2.5, 1.5, 10, 13);
  TextLines(p, 4.5, 6.5, 5, 4);
  // A spark: a new script being written.
  QPainterPath spark;
  const QPointF c(12.0, 4.0);
  // Eight points, 45 degrees apart and clockwise from the top, alternate between radius 3.8 and
  // 1.3, which gives a star of four rays: point 0 is (12, 0.2), point 1 about (12.9, 3.1).
  for (int i = 0; i < 8; ++i) {
    const double r = (i % 2 == 0) ? 3.8 : 1.3;
    const double a = i * 3.14159265 / 4.0;
    const QPointF point(c.x() + r * std::sin(a), c.y() - r * std::cos(a));
    if (i == 0) spark.moveTo(point); else spark.lineTo(point);
  }
  spark.closeSubpath();
  p.setPen(Outline(QColor(0xb5, 0x6d, 0x00), 0.8));
  p.setBrush(kGold);
  p.drawPath(spark);
}

void DrawCopy(QPainter& p) {
  Sheet(p, 1.5, 1.5, 8.5, 10.5);
  TextLines(p, 3.5, 5.5, 4, 3);
  Sheet(p, 6.0, 4.5, 8.5, 10.5);
  TextLines(p, 8.0, 8.5, 4, 3, kBlue);
}

void DrawSelectAll(QPainter& p) {
  Sheet(p, 2.5, 1.5, 11, 13);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x9c, 0xc2, 0xf0));
  p.drawRect(QRectF(4.0, 4.5, 8.0, 8.5));
  TextLines(p, 5.0, 6.0, 6, 4, kBlue.darker(130));
  QPen dash(kInk, 0.8, Qt::DotLine);
  p.setPen(dash);
  // The highlight's brush is still set; without this the frame would be filled with it and cover
  // the lines.
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(4.0, 4.5, 8.0, 8.5));
}

void DrawSave(QPainter& p) {
  QPainterPath disk;
  disk.moveTo(1.5, 1.5);
  disk.lineTo(12.5, 1.5);
  disk.lineTo(14.5, 3.5);
  disk.lineTo(14.5, 14.5);
  disk.lineTo(1.5, 14.5);
  disk.closeSubpath();
  p.setPen(Outline(QColor(0x1d, 0x3f, 0x74)));
  p.setBrush(kBlue);
  p.drawPath(disk);
  // Shutter at the top, label at the bottom.
  p.setBrush(QColor(0xdc, 0xe3, 0xec));
  p.drawRect(QRectF(4.5, 1.5, 7, 4.5));
  p.setBrush(QColor(0x1d, 0x3f, 0x74));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(8.5, 2.5, 2, 2.5));
  p.setPen(Outline(QColor(0x1d, 0x3f, 0x74)));
  p.setBrush(kPaper);
  p.drawRect(QRectF(3.5, 8.5, 9, 6));
  TextLines(p, 5.0, 10.5, 6, 2);
}

void DrawOptions(QPainter& p) {
  for (int row = 0; row < 3; ++row) {
    const double y = 1.5 + row * 5.0;
    p.setPen(Outline());
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(1.5, y, 4, 4), 0.8, 0.8);
    if (row != 1) {
      QPen tick(QColor(0x2e, 0x8b, 0x3e), 1.4);
      tick.setCapStyle(Qt::RoundCap);
      tick.setJoinStyle(Qt::RoundJoin);
      p.setPen(tick);
      p.setBrush(Qt::NoBrush);
      QPainterPath mark;
      mark.moveTo(2.4, y + 2.1);
      mark.lineTo(3.4, y + 3.1);
      mark.lineTo(5.6, y + 0.4);
      p.drawPath(mark);
    }
    p.setPen(Outline(kLine, 1.2));
    p.drawLine(QPointF(8.0, y + 2.0), QPointF(14.5, y + 2.0));
  }
}

void DrawClose(QPainter& p) {
  // The gradient's centre lies up and left of the disc's own, (8, 8), so the light seems to fall
  // from there.
  QRadialGradient fill(QPointF(6.5, 6.0), 8.0);
  fill.setColorAt(0.0, QColor(0xf0, 0x6b, 0x5f));
  fill.setColorAt(1.0, QColor(0xc2, 0x2f, 0x26));
  p.setPen(Outline(QColor(0x8c, 0x1d, 0x17)));
  p.setBrush(fill);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  QPen cross(Qt::white, 1.8);
  cross.setCapStyle(Qt::RoundCap);
  p.setPen(cross);
  p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
  p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
}

// A database: a cylinder of three stacked disks, on a 64-unit grid.
void Cylinder(QPainter& p, double x, double y, double w, double h) {
  const double rim = w * 0.28;
  QLinearGradient body(x, 0, x + w, 0);
  body.setColorAt(0.0, QColor(0x4a, 0x78, 0xb8));
  body.setColorAt(0.45, QColor(0x8f, 0xb6, 0xe6));
  body.setColorAt(1.0, QColor(0x2c, 0x55, 0x8f));
  QPainterPath shape;
  // The outline runs down the left side, round the lower front edge, up the right side and back
  // over the top. arcTo takes degrees counter-clockwise from three o'clock, so 180 to 360 is the
  // lower half.
  shape.moveTo(x, y + rim / 2);
  shape.lineTo(x, y + h - rim / 2);
  shape.arcTo(QRectF(x, y + h - rim, w, rim), 180, 180);
  shape.lineTo(x + w, y + rim / 2);
  shape.arcTo(QRectF(x, y, w, rim), 0, 180);
  p.setPen(Outline(QColor(0x1d, 0x3a, 0x66), 1.5));
  p.setBrush(body);
  p.drawPath(shape);
  p.setBrush(Qt::NoBrush);
  for (int band = 1; band < 3; ++band) {
    // With w 40 and h 50 the rim is 11.2, so the two seams lie 12.9 and 25.9 below the lid.
    // drawArc counts in sixteenths of a degree, hence the factor 16.
    const double by = y + (h - rim) * band / 3.0;
    p.drawArc(QRectF(x, by, w, rim), 180 * 16, 180 * 16);
  }
  p.setBrush(QColor(0xb9, 0xd3, 0xf2));
  p.drawEllipse(QRectF(x, y, w, rim));
}

// A key lying across, on a 64-unit grid.
void Key(QPainter& p, double x, double y) {
  p.save();
  p.translate(x, y);
  // A negative angle turns counter-clockwise on screen, so the shaft rises to the right. Until the
  // restore, coordinates are measured from the centre of the key's ring.
  p.rotate(-30);
  QLinearGradient metal(0, -6, 0, 6);
  metal.setColorAt(0.0, QColor(0xff, 0xd8, 0x6b));
  metal.setColorAt(1.0, QColor(0xd3, 0x8a, 0x0b));
  QPainterPath key;
  key.addEllipse(QRectF(-9, -9, 18, 18));
  key.addRect(QRectF(7, -2.5, 24, 5));
  key.addRect(QRectF(23, 2.0, 3.5, 5));
  key.addRect(QRectF(28, 2.0, 3, 6));
  // The parts overlap, the shaft reaching into the ring from x 7 to 9; merging them removes the
  // inner outlines and the gaps an odd-even fill would leave.
  key = key.simplified();
  QPainterPath hole;
  hole.addEllipse(QRectF(-4.5, -4.5, 7, 7));
  key = key.subtracted(hole);
  p.setPen(Outline(QColor(0x8a, 0x56, 0x00), 1.5));
  p.setBrush(metal);
  p.drawPath(key);
  p.restore();
}

void DrawLogonPicture(QPainter& p) {
  Cylinder(p, 6, 4, 40, 50);
  Key(p, 32, 46);
}

void DrawLogonIcon(QPainter& p) {
  Cylinder(p, 4, 4, 40, 52);
  Key(p, 34, 46);
}

// A quill over a sheet, on a 64-unit grid.
void DrawApplicationIcon(QPainter& p) {
  QPainterPath sheet;
  sheet.addRoundedRect(QRectF(8, 6, 40, 52), 3, 3);
  p.setPen(Outline(kInk, 2));
  p.setBrush(kPaper);
  p.drawPath(sheet);
  p.setPen(Outline(kLine, 3));
  for (int i = 0; i < 5; ++i) p.drawLine(QPointF(15, 18 + 8 * i), QPointF(i % 2 ? 34 : 40, 18 + 8 * i));
  QPainterPath feather;
  // The first two curves run up one edge to the tip at (60, 4) and down the other to (30, 46); the
  // last two cut a notch into the vane up to (42, 30) and return to the start.
  feather.moveTo(22, 54);
  feather.cubicTo(30, 34, 44, 14, 60, 4);
  feather.cubicTo(58, 20, 48, 36, 30, 46);
  feather.cubicTo(34, 40, 38, 36, 42, 30);
  feather.cubicTo(36, 36, 30, 44, 22, 54);
  QLinearGradient vane(30, 50, 60, 4);
  vane.setColorAt(0.0, kBlue.darker(140));
  vane.setColorAt(1.0, QColor(0x7f, 0xb0, 0xee));
  p.setPen(Outline(QColor(0x1d, 0x3a, 0x66), 1.5));
  p.setBrush(vane);
  p.drawPath(feather);
  p.setPen(Outline(kInk, 2));
  p.drawLine(QPointF(22, 54), QPointF(18, 60));
}

}  // namespace

QIcon ToolIcon(ToolImage image) {
  // The entries must keep ToolImage's order, as its value is the index.
  static constexpr Drawing kDrawings[] = {DrawCreateDefine, DrawCopy, DrawSelectAll, DrawSave, DrawOptions, DrawClose};
  return IconOf(16, kDrawings[static_cast<int>(image)], {16, 32, 48});
}

QPixmap LogonPicture() {
  return Render(64, 64, DrawLogonPicture);
}

QIcon ApplicationIcon() {
  return IconOf(64, DrawApplicationIcon, {16, 24, 32, 48, 64, 128});
}

QPixmap ApplicationIconPicture(int size) {
  return Render(size, 64, DrawApplicationIcon);
}

QIcon LogonIcon() {
  return IconOf(64, DrawLogonIcon, {16, 24, 32, 48, 64});
}

}  // namespace quillet
