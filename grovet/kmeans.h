// k-means engine: many random restarts, the best partition and how often it
// was reached; the group means; the random generator of the restarts.
#pragma once

namespace grovet {

// The distance between row index1 of data1 and row index2 of data2 over the
// n columns where both masks are set: the weighted mean of squared
// differences (not square-rooted); 0 when no column qualifies.
using metric_function = double (*)(int n, double** data1, double** data2, int** mask1, int** mask2,
                                   const double weight[], int index1, int index2, int transpose);

double euclid(int n, double** data1, double** data2, int** mask1, int** mask2, const double weight[],
              int index1, int index2, int transpose);

// 'e' gives euclid, the only metric the program uses; anything else too.
metric_function setmetric(char dist);

// A real strictly inside (0, 1) from a combined multiplicative congruential
// generator, seeded from the clock at the first draw of the process.
double uniform();

// Starts the generator from a given state instead of the clock. For tests:
// the program itself offers no way to fix the seed. Both values must be in
// 1 .. 2147483562.
void seed_uniform(int s1, int s2);

// A binomial variate: the number of successes in n trials of probability p
// (inversion below n p = 30, BTPE above).
int binomial(int n, double p);

// A random assignment of nelements rows to nclusters groups, every group
// getting at least one row (nclusters <= nelements).
void randomassign(int nclusters, int nelements, int clusterid[]);

// The mean of every group over the rows whose mask is set; cmask is 0 where
// no member had a value (the mean is then 0).
void getclustermeans(int nclusters, int nrows, int ncolumns, double** data, int** mask,
                     const int clusterid[], double** cdata, int** cmask, int transpose);

// With method 'a', the group means as getclustermeans gives them; returns 1.
int getclustercentroids(int nclusters, int nrows, int ncolumns, double** data, int** mask,
                        const int clusterid[], double** cdata, int** cmask, int transpose, char method);

// Runs npass random restarts of k-means over the rows of data and leaves the
// best partition in clusterid, its within-group total in *error and in *ifound
// the number of passes that ended in it. *ifound is 0 (clusterid untouched)
// when nrows < nclusters, and -1 when memory runs out.
void kcluster(int nclusters, int nrows, int ncolumns, double** data, int** mask, double weight[],
              int transpose, int npass, char method, char dist, int clusterid[], double* error,
              int* ifound);

}  // namespace grovet
