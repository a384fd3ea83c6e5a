// The random generator of the k-means starts: one state per thread (the
// process's, for a program), seeded from --seed or the clock.
#pragma once

namespace grovet {

// A real strictly inside (0, 1) from a combined multiplicative congruential
// generator, seeded from the clock at the first draw of the process.
double uniform();

// Starts the generator from a given state instead of the clock, for tests.
// Both values must be in 1 .. 2147483562.
void seed_uniform(int s1, int s2);

// Starts the generator as its first draw would from the clock, with `seed`
// in place of the clock's time (srand, then two rand() values).
void seed_uniform_from(unsigned seed);

// Forgets the state, so that the next run seeds the generator anew (a run
// in a process that ran others before: the Python module).
void forget_uniform_state();

// The generator's state, which seed_uniform restores: draws made between
// the two leave no trace on the draws after.
void uniform_state(int& s1, int& s2);

// Whether the generator has a state (from a seed or a first draw).
bool uniform_seeded();

// A binomial variate: the number of successes in n trials of probability p
// (inversion below n p = 30, BTPE above).
int binomial(int n, double p);

}  // namespace grovet
