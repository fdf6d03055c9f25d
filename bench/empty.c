/* SPDX-License-Identifier: Apache-2.0 */
/* A C program that does nothing: what starting any process costs, which
   run.sh compares the tool's run on a one-module tree with. */
int main(void) { return 0; }
