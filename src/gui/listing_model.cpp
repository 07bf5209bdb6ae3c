#include "gui/listing_model.h"

#include <algorithm>
#include <cmath>

namespace quillon {

ListingModel::ListingModel(const Listing& listing, QObject* parent)
    : QAbstractListModel(parent), listing_(listing), seen_revision_(listing.revision() - 1) {}

int ListingModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QVariant ListingModel::data(const QModelIndex& index, int role) const {
  // The core may have changed the listing since the last reset (a long command
  // lets the window repaint); rows that are gone draw empty.
  const auto& lines = listing_.lines();
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= lines.size())
    return {};
  switch (role) {
    case Qt::DisplayRole: {
      const std::string& s = lines[static_cast<std::size_t>(index.row())];
      return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    }
    case Qt::SizeHintRole:
      // Items are drawn with uniform sizes: every row reports the widest line,
      // so the horizontal scroll bar reaches the end of any line.
      return QSize(static_cast<int>(std::ceil(static_cast<qreal>(widest_ + 1) * char_width_)) + 8,
                   line_height_);
    default:
      return {};
  }
}

bool ListingModel::sync() {
  if (listing_.revision() == seen_revision_) return false;
  beginResetModel();
  const auto& lines = listing_.lines();
  rows_ = static_cast<int>(std::min<std::size_t>(lines.size(), INT32_MAX));
  widest_ = 0;
  for (const auto& l : lines) widest_ = std::max(widest_, l.size());
  seen_revision_ = listing_.revision();
  endResetModel();
  return true;
}

}  // namespace quillon
