create table t (a int not null, b varchar(10) null, c numeric(10,2), d double precision, e float(8), #x money)
go
alter table t add f datetime null