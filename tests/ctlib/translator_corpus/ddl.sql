GRANT SELECT, UPDATE (a, b) ON appdb.dbo.t TO bob, public; REVOKE ALL ON t FROM public;
CREATE UNIQUE CLUSTERED INDEX ix ON t(a,b); DROP INDEX t.ix; exec p;2 @a = -1, 0x0a, 'x'
update t set v = 'x', n = -123456789012345678901.5 where current of c;
select max(n) + 1, sum(n) * 2, count(*) from t for update of n
