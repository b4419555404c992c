/*
 * Holds either a T (variant index 0) or an E (index 1). The void form keeps only an optional E, so
 * a default-constructed one means success. The accessors go through std::get, so callers check
 * ok() first: valeur() on a failure throws std::bad_variant_access.
 */
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "base/erreurs.hpp"

namespace orvel {

// A value or the reason there is none. Failures travel as values up to the command boundary.
template <class T, class E = Erreur>
class [[nodiscard]] Resultat {
 public:
  Resultat(T valeur) : etat_(std::in_place_index<0>, std::move(valeur)) {}
  Resultat(E erreur) : etat_(std::in_place_index<1>, std::move(erreur)) {}

  bool ok() const { return etat_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& valeur() & { return std::get<0>(etat_); }
  const T& valeur() const& { return std::get<0>(etat_); }
  // Moves the value out of a temporary result, as in std::move(r).valeur(), without copying it.
  T&& valeur() && { return std::get<0>(std::move(etat_)); }
  const E& erreur() const { return std::get<1>(etat_); }

 private:
  std::variant<T, E> etat_;
};

template <class E>
class [[nodiscard]] Resultat<void, E> {
 public:
  Resultat() = default;
  Resultat(E erreur) : erreur_(std::move(erreur)) {}

  bool ok() const { return !erreur_; }
  explicit operator bool() const { return ok(); }
  const E& erreur() const { return *erreur_; }

 private:
  std::optional<E> erreur_;
};

}  // namespace orvel
