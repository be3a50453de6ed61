#include "engine/render/damage.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace pw::render {

void Damage::add(Box b) { pending_.push_back(b); }

namespace {

constexpr size_t kNone = SIZE_MAX;

// Boxes that together cover where b and b moved by s differ.
void apart(const Box& b, Damage::Shift s, std::vector<Box>& out) {
  if (b.empty()) return;
  const Box m = b.moved(s.dx, s.dy), u = b.united(m);
  if (s.dx > 0) out.insert(out.end(), {Box{b.x0, u.y0, m.x0, u.y1}, Box{b.x1, u.y0, m.x1, u.y1}});
  if (s.dx < 0) out.insert(out.end(), {Box{m.x0, u.y0, b.x0, u.y1}, Box{m.x1, u.y0, b.x1, u.y1}});
  if (s.dy > 0) out.insert(out.end(), {Box{u.x0, b.y0, u.x1, m.y0}, Box{u.x0, b.y1, u.x1, m.y1}});
  if (s.dy < 0) out.insert(out.end(), {Box{u.x0, m.y0, u.x1, b.y0}, Box{u.x0, m.y1, u.x1, b.y1}});
}

// Whether an item shows what it showed, moved by s.
bool movesWith(const Damage::Item& it, const Damage::Item& was, Damage::Shift s) {
  return it.still == was.still && it.slides == was.slides && it.atX - was.atX == s.dx && it.atY - was.atY == s.dy &&
         it.box == (it.slides ? was.box : was.box.moved(s.dx, s.dy));
}

}  // namespace

void Damage::update(std::vector<Item> items, int w, int h) {
  boxes_.clear();
  shift_ = {};
  whole_ = !known_ || w != w_ || h != h_;
  known_ = true;
  w_ = w;
  h_ = h;
  std::vector<Item> last = std::move(last_);
  last_ = std::move(items);
  const std::vector<Box> pending = std::move(pending_);
  pending_.clear();
  if (whole_) return;
  std::unordered_map<uint64_t, size_t> before;
  before.reserve(last.size());
  for (size_t i = 0; i < last.size(); ++i) before.emplace(last[i].key, i);
  std::vector<size_t> was(last_.size(), kNone);
  std::vector<bool> kept(last.size(), false);
  size_t order = 0;
  for (size_t i = 0; i < last_.size(); ++i) {
    auto b = before.find(last_[i].key);
    if (b == before.end()) continue;
    // Two items that swapped places change what covers what, anywhere.
    if (b->second < order || kept[b->second]) {
      whole_ = true;
      return;
    }
    order = b->second;
    kept[b->second] = true;
    was[i] = b->second;
  }
  std::vector<Box> marks = pending;
  for (size_t i = 0; i < last_.size(); ++i) {
    const Item& it = last_[i];
    if (was[i] == kNone) {
      marks.push_back(it.box);
    } else if (const Item& old = last[was[i]]; old.look != it.look || !(old.box == it.box)) {
      marks.push_back(old.box);
      marks.push_back(it.box);
    }
  }
  for (size_t i = 0; i < last.size(); ++i)
    if (!kept[i]) marks.push_back(last[i].box);
  const double screen = static_cast<double>(w) * h;
  const long sum = settle(marks);
  const double drawing = static_cast<double>(sum) > kWholeShare * screen ? screen : static_cast<double>(sum);
  if (drawing > kMoveCost * screen)
    if (const Shift s = likeliestShift(last, was)) {
      const std::vector<Box> plain = boxes_;
      if (static_cast<double>(settle(scrolled(last, was, s, pending))) + kMoveCost * screen < drawing) {
        shift_ = s;
        return;
      }
      boxes_ = plain;
    }
  if (drawing >= screen) {
    whole_ = true;
    boxes_.clear();
  }
}

long Damage::settle(const std::vector<Box>& marks) {
  boxes_.clear();
  for (const Box& m : marks) {
    Box c = m.clipped(w_, h_);
    if (!c.empty()) boxes_.push_back(c);
  }
  join();
  long sum = 0;
  for (const Box& b : boxes_) sum += b.area();
  return sum;
}

// The shift that the most of the screen moved by.
Damage::Shift Damage::likeliestShift(const std::vector<Item>& last, const std::vector<size_t>& was) const {
  std::vector<std::pair<Shift, long>> seen;
  for (size_t i = 0; i < last_.size(); ++i) {
    if (was[i] == kNone) continue;
    const Item &it = last_[i], &before = last[was[i]];
    const Shift s{it.atX - before.atX, it.atY - before.atY};
    if (!s || std::abs(s.dx) >= w_ || std::abs(s.dy) >= h_ || !movesWith(it, before, s)) continue;
    auto at =
        std::find_if(seen.begin(), seen.end(), [&](const auto& p) { return p.first.dx == s.dx && p.first.dy == s.dy; });
    if (at == seen.end()) at = seen.insert(seen.end(), {s, 0});
    at->second += it.box.clipped(w_, h_).area();
  }
  auto best =
      std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return best == seen.end() ? Shift{} : best->first;
}

// Last frame's pixels moved by s are right wherever the items there now are
// the ones that were there before, each moved with them; the rest is marked:
// the strip that came in, where each item that did not move with them was
// and is, and where a sliding picture's box and its moved pixels differ.
std::vector<Box> Damage::scrolled(const std::vector<Item>& last, const std::vector<size_t>& was, Shift s,
                                  const std::vector<Box>& pending) const {
  std::vector<Box> marks;
  apart({0, 0, w_, h_}, s, marks);
  for (const Box& p : pending) marks.insert(marks.end(), {p, p.moved(s.dx, s.dy)});
  std::vector<bool> kept(last.size(), false);
  for (size_t i = 0; i < last_.size(); ++i) {
    const Item& it = last_[i];
    if (was[i] == kNone) {
      marks.push_back(it.box);
      continue;
    }
    kept[was[i]] = true;
    const Item& before = last[was[i]];
    if (!movesWith(it, before, s)) {
      marks.insert(marks.end(), {before.box.moved(s.dx, s.dy), it.box});
    } else if (it.slides) {
      apart(it.box, s, marks);
    }
  }
  for (size_t i = 0; i < last.size(); ++i)
    if (!kept[i]) marks.push_back(last[i].box.moved(s.dx, s.dy));
  return marks;
}

// Boxes whose union costs little more than the two become one; boxes that
// overlap but whose union costs much more (a scroll's strip along the edge and
// a label) stay apart, their overlap drawn twice. Then the pairs that waste
// least are joined until few are left.
void Damage::join() {
  auto waste = [](const Box& a, const Box& b) { return a.united(b).area() - a.area() - b.area(); };
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < boxes_.size() && !joined; ++i)
      for (size_t j = i + 1; j < boxes_.size(); ++j)
        if (waste(boxes_[i], boxes_[j]) <= (boxes_[i].area() + boxes_[j].area()) / 4) {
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
