CREATE PROCEDURE dbo.p;2 (@a int = -5, @b numeric(10,2) OUT, @c varchar(10) = 'x') WITH RECOMPILE AS
select k, v from t where k = @a; select @b = @a * 2, @b = max(n) from t group by k
raiserror 20001 'no row %1! here', @a
print @c
return 7
