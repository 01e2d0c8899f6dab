// Texts that count something agree with the count: the singular for a count
// of one, the plural for every other count, zero included ("0 arquivos
// gravados", "1 arquivo gravado", "2 arquivos gravados").
#pragma once

template <typename count_type>
constexpr bool takes_singular(count_type count)
{
    return count == 1;
}

// The word that agrees with count: one or other.
template <typename count_type>
constexpr const char* agreeing(count_type count, const char* one, const char* other)
{
    return takes_singular(count) ? one : other;
}
