# A right solution in Python: the column sweep of the reference solution.
import sys

n, m, a, b, c, d = map(int, sys.stdin.read().split())
MOD = 1000000007
column = [0] * (n + 2)
inflow = [0] * (n + 2)
inflow[a] = 1
for y in range(b, d + 1):
    above = 0
    for x in range(1, n + 1):
        above = (inflow[x] + above) % MOD
        column[x] = above
    for x in range(1, n + 1):
        if y % 2 == 1:
            inflow[x] = (column[x] + column[x + 1]) % MOD
        else:
            inflow[x] = ((column[x] if x < n else 0) + column[x - 1]) % MOD
print(column[c] if d >= b else 0)
