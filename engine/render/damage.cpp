#include "engine/render/damage.h"

#include <unordered_map>

namespace pw::render {

void Damage::add(Box b) { pending_.push_back(b); }

void Damage::update(std::vector<Item> items, int w, int h) {
  boxes_.clear();
  whole_ = !known_ || w != w_ || h != h_;
  known_ = true;
  w_ = w;
  h_ = h;
  std::vector<Item> last = std::move(last_);
  last_ = std::move(items);
  std::vector<Box> marks = std::move(pending_);
  pending_.clear();
  if (whole_) return;
  std::unordered_map<uint64_t, size_t> before;
  before.reserve(last.size());
  for (size_t i = 0; i < last.size(); ++i) before.emplace(last[i].key, i);
  std::vector<bool> kept(last.size(), false);
  size_t order = 0;
  for (const Item& it : last_) {
    auto b = before.find(it.key);
    if (b == before.end()) {
      marks.push_back(it.box);
      continue;
    }
    const Item& was = last[b->second];
    // Two items that swapped places change what covers what, anywhere.
    if (b->second < order || kept[b->second]) {
      whole_ = true;
      return;
    }
    order = b->second;
    kept[b->second] = true;
    if (was.look != it.look || !(was.box == it.box)) {
      marks.push_back(was.box);
      marks.push_back(it.box);
    }
  }
  for (size_t i = 0; i < last.size(); ++i)
    if (!kept[i]) marks.push_back(last[i].box);
  for (const Box& m : marks) {
    Box c = m.clipped(w, h);
    if (!c.empty()) boxes_.push_back(c);
  }
  join();
  long sum = 0;
  for (const Box& b : boxes_) sum += b.area();
  if (static_cast<double>(sum) > kWholeShare * static_cast<double>(w) * h) {
    whole_ = true;
    boxes_.clear();
  }
}

// Boxes that overlap, or whose union costs little more than the two, become
// one; then the pairs that waste least are joined until few are left.
void Damage::join() {
  auto waste = [](const Box& a, const Box& b) { return a.united(b).area() - a.area() - b.area(); };
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < boxes_.size() && !joined; ++i)
      for (size_t j = i + 1; j < boxes_.size(); ++j)
        if (boxes_[i].meets(boxes_[j]) || waste(boxes_[i], boxes_[j]) <= (boxes_[i].area() + boxes_[j].area()) / 4) {
          boxes_[i] = boxes_[i].united(boxes_[j]);
          boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
          break;
        }
  }
  while (boxes_.size() > kMostBoxes) {
    size_t bi = 0, bj = 1;
    long best = waste(boxes_[0], boxes_[1]);
    for (size_t i = 0; i < boxes_.size(); ++i)
      for (size_t j = i + 1; j < boxes_.size(); ++j)
        if (long w = waste(boxes_[i], boxes_[j]); w < best) best = w, bi = i, bj = j;
    boxes_[bi] = boxes_[bi].united(boxes_[bj]);
    boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bj));
  }
}

long Damage::area() const {
  if (whole_) return static_cast<long>(w_) * h_;
  long sum = 0;
  for (const Box& b : boxes_) sum += b.area();
  return sum;
}

}  // namespace pw::render
