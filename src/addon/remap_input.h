#pragma once
// The maps of a remapping drop-in call read out of JavaScript: a map object's
// fields one by one (the mappings string as it stands, the arrays element by
// element, decoded mappings as numbers), a JSON text parsed by the host's
// JSON.parse first, as remapping parses it.

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "merge/remap_maps.h"

namespace vornik::addon {

// A failure of the call: an error to throw (of the class remapping throws
// there), or an exception already pending in JavaScript, left to propagate.
struct RemapFailure {
  std::optional<RemapError> error;  // none: an exception is pending
};

// What a call keeps of the maps it reads, for its result: the contents as the
// JavaScript strings they are (never copied), and each map's names array,
// whose names are read only when the result uses them, and given back as the
// strings they are. What is read in the call's own scope is kept as it is;
// once the reading moves into scopes of its own (keepBeyondScopes), it is
// kept in arrays made in the call's scope. Short texts are packed into
// shared chunks.
class RemapReading {
 public:
  // `flatten` is the wrapper's function that reads decoded mappings into
  // numbers.
  RemapReading(napi_env env, napi_value flatten) noexcept : env_(env), flatten_(flatten) {}
  napi_value flatten() const noexcept { return flatten_; }

  // From now on what is kept is read in scopes that close before the result
  // is built: makes the arrays that keep it, in the call's scope, open now.
  std::optional<RemapFailure> keepBeyondScopes();

  // Keeps `content` (a string), giving its index.
  Result<std::uint32_t, RemapFailure> keep(napi_value content);
  // The content of index `index`.
  Result<napi_value, RemapFailure> content(std::uint32_t index) const;
  // Keeps the names (an array, or none) of the map read now, the next in
  // the order maps are read.
  std::optional<RemapFailure> keepNames(std::optional<napi_value> names, const RemapMapName& name);
  // The text of name `index` of map `map` (in the order read), which must be
  // a string; its value is kept for name().
  Result<Text, RemapFailure> nameText(std::size_t map, std::uint32_t index);
  // The value of a name whose text was read.
  napi_value name(std::size_t map, std::uint32_t index) const;
  // The text of `value`, or none when it is no string.
  Result<std::optional<Text>, RemapFailure> text(napi_value value);

 private:
  napi_env env_;
  napi_value flatten_;
  // Made by keepBeyondScopes: the contents kept after it, and the names
  // arrays of the maps read after it.
  napi_value contents_ = nullptr;
  napi_value names_ = nullptr;
  std::vector<napi_value> ownContents_;  // the contents kept before it, by index
  std::uint32_t kept_ = 0;
  std::vector<std::uint32_t> namesOf_;  // per map: its array's index in names_, or kNoIndex
  std::vector<RemapMapName> mapNames_;  // per map: how its errors name it
  // Per map, its names array (read after keepBeyondScopes: taken out of
  // names_ in the scope that reads the names), and the value of each name
  // read (null for those not read).
  std::vector<napi_value> namesArrays_;
  std::vector<std::vector<napi_value>> nameValues_;
  std::shared_ptr<char[]> chunk_;  // short texts share it
  std::size_t used_ = 0;
  std::size_t size_ = 0;
};

// A map read as remapping reads it. Where `file` is not null, it is set to
// the map's `file` when that is truthy (the first map given gives the result
// its file), and left alone otherwise.
Result<RemapInput, RemapFailure> readRemapInput(napi_env env, napi_value value, const RemapMapName& name,
                                                RemapReading& reading, napi_value* file = nullptr);

// The failure of a Node-API call: the exception it left pending, or else a
// generic error naming what failed.
RemapFailure hostFailure(napi_env env, napi_status status, const char* what);

// The steps of reading JavaScript values, each failing as hostFailure does:
// the type of `value`; its truthiness, as JavaScript decides it (the host is
// asked to coerce only the kinds whose value decides it); a property.
Result<napi_valuetype, RemapFailure> typeOfValue(napi_env env, napi_value value);
Result<bool, RemapFailure> truthyValue(napi_env env, napi_value value);
Result<napi_value, RemapFailure> propertyOf(napi_env env, napi_value object, const char* key);

}  // namespace vornik::addon
