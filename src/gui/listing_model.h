#pragma once
// The list box's model: a view over the core's Listing, reset only when the
// listing has changed, so 100,000 lines cost nothing until they are drawn.
#include <QAbstractListModel>
#include <QSize>
#include <cstdint>

#include "platform/listing.h"

namespace quillon {

class ListingModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ListingModel(const Listing& listing, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Resets the model when the listing changed since the last sync; true if it did.
  bool sync();
  // The listing changed only by a selection the view itself made.
  void note_revision() { seen_revision_ = listing_.revision(); }
  // The advance of one character of the list font, as the font lays text out
  // (fractional at a fractional scale: rounded, long lines would be cut), and
  // the height of one line.
  void set_cell(qreal char_width, int line_height) {
    char_width_ = char_width;
    line_height_ = line_height;
  }

 private:
  const Listing& listing_;
  std::uint64_t seen_revision_;
  int rows_ = 0;
  std::size_t widest_ = 0;
  qreal char_width_ = 8;
  int line_height_ = 16;
};

}  // namespace quillon
