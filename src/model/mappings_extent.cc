#include "model/mappings_extent.h"

#include "model/mappings_walk.h"

namespace vornik {
namespace {

using mappings_walk::Field;

// Notes the greatest position of the segments walked; takes every value but
// the generated column as it comes.
class ExtentSink {
 public:
  void nextLine() noexcept { ++line_; }
  bool moveColumn(std::int64_t& column, std::int64_t delta, ModelErrorKind& error) noexcept {
    return mappings_walk::addDelta(column, delta, error);
  }
  bool add(Field /*field*/, std::int64_t /*delta*/, ModelErrorKind& /*error*/) noexcept { return true; }
  bool checkSource(ModelErrorKind& /*error*/) const noexcept { return true; }
  bool checkName(ModelErrorKind& /*error*/) const noexcept { return true; }
  bool segment(std::int64_t column, std::uint32_t /*fields*/, ModelErrorKind& /*error*/) noexcept {
    if (!last_ || line_ > last_->line || column > last_->column) last_ = GeneratedPosition{line_, column};
    return true;
  }
  bool fault(ModelErrorKind /*error*/, std::size_t /*offset*/) noexcept { return false; }

  std::optional<GeneratedPosition> last() const noexcept { return last_; }

 private:
  std::int64_t line_ = 0;
  std::optional<GeneratedPosition> last_;
};

}  // namespace

std::optional<GeneratedPosition> lastSegmentPosition(std::string_view mappings, std::int64_t columnOffset) {
  ExtentSink sink;
  if (!mappings_walk::walkMappings(mappings, columnOffset, columnOffset, sink)) return std::nullopt;
  return sink.last();
}

}  // namespace vornik
